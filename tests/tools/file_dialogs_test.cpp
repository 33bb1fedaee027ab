// These work the platform's own dialogs.
#include <windows.h>

#include <commdlg.h>
#include <dlgs.h>
#include <shlobj.h>

#include <fstream>

#include "clib/module_dir.h"
#include "sim/invoke.h"
#include "tests/support/intercept.h"
#include "tests/tools/tools_fixture.h"

namespace {

constexpr int kFileTypes = cmb1;

class FileDialogsTest : public ToolsFixture {
protected:
    static ui::Item FileName(const test::Window& dialog) {
        return dialog[GetDlgItem(dialog.Handle(), cmb13) != nullptr ? cmb13 : edt1];
    }

    std::string SelectFile(long save, const std::string& filter, const std::string& extension,
                           const std::string& name) const {
        return Call(tools, &IZephTools::ShowSelectFile, save, filter, extension, name);
    }

    const std::string folder = GetModuleDir();
};

TEST_F(FileDialogsTest, OpeningGivesTheFullPath) {
    std::ofstream(folder + "dark.spe") << "data";
    const com::OwnedWindow host = MakeHostWindow();
    user.ExpectDialog("Open", [&](const test::Window& dialog) {
        EXPECT_EQ(GetWindow(dialog.Handle(), GW_OWNER), host.get());
        EXPECT_THAT(dialog.Entries(kFileTypes), ElementsAre("Spectra", "All files"));
        EXPECT_FALSE(IsWindowVisible(dialog[chx1].Window())) << "the read-only box";
        EXPECT_EQ(FileName(dialog).Text(), "lamp.spe");
        FileName(dialog).SetText("dark.spe");
        dialog.Click(IDOK);
    });
    // With a bare name the dialog would open in the folder that an earlier run has visited.
    EXPECT_EQ(SelectFile(0, "Spectra|*.spe|All files|*.*|", "", folder + "lamp.spe"),
              folder + "dark.spe");
}

TEST_F(FileDialogsTest, SavingAddsTheExtensionAndAsksBeforeOverwriting) {
    for (const char* extension : {"spe", ".spe"}) {
        user.ExpectDialog("Save As", [](const test::Window& dialog) { dialog.Click(IDOK); });
        EXPECT_EQ(SelectFile(-1, "", extension, folder + "lamp"), folder + "lamp.spe");
    }

    std::ofstream(folder + "lamp.spe") << "data";
    user.ExpectDialog("Save As", [&](const test::Window& dialog) {
        // Text and caption are those of Wine.
        user.Expect({"File already exists.\nDo you want to replace it?", "Error",
                     MB_YESNO | MB_ICONEXCLAMATION, IDNO});
        dialog.Click(IDOK);
        dialog.Click(IDCANCEL);
    });
    EXPECT_EQ(SelectFile(1, "", "spe", folder + "lamp"), "");
}

TEST_F(FileDialogsTest, AScriptMayLeaveOutAllButTheFirstArgument) {
    user.ExpectDialog("Open", [](const test::Window& dialog) {
        EXPECT_THAT(dialog.Entries(kFileTypes), IsEmpty());
        EXPECT_EQ(FileName(dialog).Text(), "");
        dialog.Click(IDCANCEL);
    });
    sim::Invoke(tools, L"ShowSelectFile", {"0"});
}

std::vector<std::string> filterParts;

// Reads the filter as the platform does, and then cancels.
BOOL WINAPI ReadFilter(OPENFILENAMEA* request) {
    filterParts.clear();
    for (const char* part = request->lpstrFilter; *part != '\0';) {
        for (int i = 0; i < 2; ++i) part += filterParts.emplace_back(part).size() + 1;
    }
    EXPECT_LT(strlen(request->lpstrFile), request->nMaxFile);
    return FALSE;
}

TEST_F(FileDialogsTest, AnIncompleteFilterAndAnOverlongNameAreStillTerminated) {
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"Spectra|*.spe||", {"Spectra", "*.spe"}},
        {"Spectra|*.spe", {"Spectra", "*.spe"}},
        {"Spectra|*.spe|All files", {"Spectra", "*.spe", "All files", ""}},
    };
    const test::Intercept seam("KorvexTools.dll", "GetOpenFileNameA", ReadFilter);
    for (const auto& [filter, parts] : cases) {
        EXPECT_EQ(SelectFile(0, filter, "", std::string(1000, 'x')), "");
        EXPECT_EQ(filterParts, parts);
    }
}

TEST_F(FileDialogsTest, TheFolderBrowserGivesThePathOfTheChosenFolder) {
    constexpr int kTitle = 0x3742;
    for (const auto& [button, result] : {std::pair{IDOK, "C:\\windows"}, {IDCANCEL, ""}}) {
        user.ExpectDialog("Browse for Folder", [&](const test::Window& dialog) {
            EXPECT_EQ(dialog[kTitle].Text(), "Select a folder:");
            ui::Item(dialog.Handle()).Send(BFFM_SETSELECTIONA, TRUE, "C:\\windows");
            dialog.Click(button);
        });
        EXPECT_EQ(Call(tools, &IZephTools::ShowSelectFolder), result);
    }
}

PIDLIST_ABSOLUTE WINAPI ChooseTheComputer(BROWSEINFOA* request) {
    EXPECT_EQ(request->ulFlags, UINT{BIF_RETURNONLYFSDIRS});
    PIDLIST_ABSOLUTE computer = nullptr;
    EXPECT_EQ(SHGetFolderLocation(nullptr, CSIDL_DRIVES, nullptr, 0, &computer), S_OK);
    return computer;
}

TEST_F(FileDialogsTest, AFolderOutsideTheFileSystemIsNoChoice) {
    const test::Intercept seam("KorvexTools.dll", "SHBrowseForFolderA", ChooseTheComputer);
    EXPECT_EQ(Call(tools, &IZephTools::ShowSelectFolder), "");
}

}  // namespace
