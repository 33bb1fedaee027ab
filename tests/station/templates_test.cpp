// The dialog templates as the servers carry them: frames, sizes and the styles of some controls.
#include <algorithm>
#include <cstring>

#include "clib/com/handle.h"
#include "clib/text.h"
#include "tests/support/fixture.h"

namespace {

struct Control {
    DWORD style = 0;
    SIZE size{};
    int id = 0;
    std::string text;
};

struct Template {
    DWORD style = 0;
    DWORD exStyle = 0;
    SIZE size{};
    std::vector<Control> controls;
};

// Reads an extended dialog template, the only kind that our resource scripts make.
class TemplateReader {
public:
    explicit TemplateReader(const BYTE* data) : at_(data) {}

    Template Read() {
        Template read;
        EXPECT_EQ(Word(), 1);  // version
        EXPECT_EQ(Word(), 0xFFFF);
        Skip(sizeof(DWORD));  // help id
        read.exStyle = Dword();
        read.style = Dword();
        const int count = Word();
        Skip(2 * sizeof(WORD));  // position
        read.size = {Word(), Word()};
        Text();  // menu
        Text();  // class
        Text();  // caption
        if (read.style & DS_SETFONT) {
            Skip(2 * sizeof(WORD) + 2);  // size, weight, italic and character set
            Text();
        }
        for (int index = 0; index < count; ++index) read.controls.push_back(ReadControl());
        return read;
    }

private:
    Control ReadControl() {
        AlignTo(sizeof(DWORD));
        Control read;
        Skip(2 * sizeof(DWORD));  // help id, extended style
        read.style = Dword();
        Skip(2 * sizeof(WORD));  // position
        read.size = {Word(), Word()};
        read.id = static_cast<int>(Dword());
        Text();  // class
        read.text = Text();
        Skip(Word());  // creation data
        return read;
    }

    template <class Value>
    Value Take() {
        Value value;
        std::memcpy(&value, at_, sizeof value);
        at_ += sizeof value;
        return value;
    }
    WORD Word() { return Take<WORD>(); }
    DWORD Dword() { return Take<DWORD>(); }
    void Skip(size_t bytes) { at_ += bytes; }
    void AlignTo(size_t bytes) {
        while (reinterpret_cast<uintptr_t>(at_) % bytes != 0) ++at_;
    }

    // A text or a resource number; the number gives the empty text.
    std::string Text() {
        if (const WORD first = Word(); first == 0xFFFF) {
            Word();
            return {};
        } else {
            std::wstring text;
            for (WORD unit = first; unit != 0; unit = Word()) text += static_cast<wchar_t>(unit);
            return text::Narrow(text.c_str());
        }
    }

    const BYTE* at_;
};

constexpr DWORD kPopup = DS_SETFONT | WS_POPUP | WS_CAPTION;
constexpr DWORD kPanel = kPopup | WS_SYSMENU;

struct TemplateCase {
    std::string server;
    int id;
    DWORD style;
    DWORD exStyle;
    SIZE size;  // empty where no size is prescribed
};

const TemplateCase kTemplates[] = {
    {"KorvexController", 103, kPanel, WS_EX_TOOLWINDOW, {487, 318}},  // terminal
    {"KorvexController", 109, kPanel, WS_EX_TOOLWINDOW, {157, 113}},  // DDE
    {"KorvexIlvon", 105, kPanel, 0, {167, 158}},                      // auto scan
    {"KorvexIlvon", 108, kPanel, 0, {137, 92}},                       // fixed grating
    {"KorvexPort", 103, kPanel, WS_EX_TOOLWINDOW, {117, 193}},
    {"KorvexPID", 103, kPanel, WS_EX_TOOLWINDOW, {320, 193}},
    {"KorvexTriax", 102, kPanel, 0, {}},  // drive panel
    {"KorvexTriax", 104, kPanel, 0, {}},  // calibration assistant
    {"KorvexKVR", 106, kPanel, 0, {}},
    {"KorvexKVR", 105, kPanel, 0, {}},
    {"KorvexTelescope", 106, kPanel | DS_MODALFRAME, WS_EX_TOOLWINDOW, {367, 252}},  // optimiser
    {"KorvexJoystick", 147, kPanel, 0, {377, 188}},
    {"KorvexLift", 102, kPanel, 0, {102, 52}},
    {"KorvexOOI", 102, kPanel, 0, {142, 119}},
    {"KorvexTools", 107, kPopup, 0, {132, 87}},               // input box
    {"KorvexTools", 106, kPopup | WS_VISIBLE, 0, {167, 86}},  // spectrum selection
    {"KorvexTools", 201, kPanel, 0, {182, 63}},               // level meter
};

Template Load(const std::string& server, int id) {
    const com::Library module(
        LoadLibraryExA((server + ".dll").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
    EXPECT_NE(module, nullptr) << server;
    const HRSRC found = FindResourceA(module.get(), MAKEINTRESOURCEA(id), RT_DIALOG);
    EXPECT_NE(found, nullptr) << server << " " << id;
    if (found == nullptr) return {};
    const auto* data = static_cast<const BYTE*>(LockResource(LoadResource(module.get(), found)));
    return TemplateReader(data).Read();
}

const Control& ControlOf(const Template& dialog, const std::string& text) {
    const auto found = std::ranges::find(dialog.controls, text, &Control::text);
    EXPECT_NE(found, dialog.controls.end()) << text;
    static const Control none;
    return found != dialog.controls.end() ? *found : none;
}

const Control& ControlOf(const Template& dialog, int id) {
    const auto found = std::ranges::find(dialog.controls, id, &Control::id);
    EXPECT_NE(found, dialog.controls.end()) << id;
    static const Control none;
    return found != dialog.controls.end() ? *found : none;
}

std::string Hex(DWORD style) {
    return text::Format("0x%08lX", static_cast<unsigned long>(style));
}

std::pair<LONG, LONG> Pair(SIZE size) {
    return {size.cx, size.cy};
}

TEST(TemplateTest, EachDialogHasItsFrameAndSize) {
    for (const TemplateCase& expected : kTemplates) {
        const Template dialog = Load(expected.server, expected.id);
        const std::string name = expected.server + " " + std::to_string(expected.id);
        EXPECT_EQ(Hex(dialog.style), Hex(expected.style)) << name;
        EXPECT_EQ(Hex(dialog.exStyle), Hex(expected.exStyle)) << name;
        if (expected.size.cx != 0) {
            EXPECT_EQ(Pair(dialog.size), Pair(expected.size)) << name;
        }
    }
}

TEST(TemplateTest, TextsHaveTheirSizes) {
    struct TextCase {
        std::string server;
        int id;
        std::string text;
        SIZE size;
    };
    const TextCase cases[] = {
        {"KorvexIlvon",
         105,
         "Enter a number representing the maximum saturation level you want to achive.",
         {145, 15}},
        {"KorvexIlvon",
         105,
         "Select the saturation level and the number of scans for the spectrum to be recorded.",
         {145, 15}},
        {"KorvexIlvon", 105, "Cnts.", {15, 10}},
        {"KorvexJoystick", 147, "Set As Home", {45, 15}},
        {"KorvexJoystick", 147, "<Cursor>+\nCTRL:\tslow\nALT:\tmedium\nSHIFT:\tfast", {55, 35}},
        {"KorvexJoystick", 147, "Speed:", {23, 10}},
    };
    for (const TextCase& expected : cases) {
        const Template dialog = Load(expected.server, expected.id);
        EXPECT_EQ(Pair(ControlOf(dialog, expected.text).size), Pair(expected.size))
            << expected.text;
    }
}

TEST(TemplateTest, TheOptimiserRightAlignsOnlyTheNumberOfCircles) {
    const Template dialog = Load("KorvexTelescope", 106);
    for (int id = 204; id <= 212; ++id) {
        EXPECT_EQ((ControlOf(dialog, id).style & ES_RIGHT) != 0, id == 208) << id;
    }
}

}  // namespace
