#include <optional>
#include <set>

#include "controller/resource.h"
#include "idl/KorvexController.h"
#include "tests/controller/dde_server.h"
#include "tests/support/fixture.h"
#include "tests/support/intercept.h"

namespace {

using namespace std::string_literals;

constexpr char kServer[] = "KorvexController.dll";

class DdeTest : public test::Fixture {
protected:
    void ExpectWarning(const std::string& text) {
        user.Expect({text, "KorvexController", MB_ICONEXCLAMATION});
    }
    void ExpectError(int code) { ExpectWarning("DDE Error: " + std::to_string(code)); }
    bool HasConversations(int count) {
        return test::WaitUntil([&] { return server.OpenConversations() == count; });
    }

    DdeServer server{{{"I", "12.5\0junk"s}, {"Unended", "12345678"}}};
    com::Ptr<IZephDDE> dde = com::Create<ZephDDE, IZephDDE>();
};

TEST_F(DdeTest, PokesAndRequestsInConversationsOfTheirOwn) {
    EXPECT_EQ(Call(dde, &IZephDDE::Request, "S", "T", "I"), "12.5");
    EXPECT_EQ(Call(dde, &IZephDDE::Request, "S", "T", "Unended"), "12345678");
    EXPECT_EQ(Call(dde, &IZephDDE::Poke, "S", "T", "I", "abc"), 1);
    EXPECT_EQ(server.Item("I"), "abc\0"s);
    EXPECT_TRUE(HasConversations(0));
}

TEST_F(DdeTest, KeepsAConversationUntilItIsClosed) {
    EXPECT_EQ(Call(dde, &IZephDDE::Connect, "S", "T"), 1);
    EXPECT_EQ(Call(dde, &IZephDDE::Connect, "S", "T2"), 1);
    EXPECT_EQ(Call(dde, &IZephDDE::PokeCurrent, "I", "x"), 1);
    EXPECT_EQ(Call(dde, &IZephDDE::RequestCurrent, "I"), "x");
    Call(dde, &IZephDDE::Disconnect);
    EXPECT_TRUE(HasConversations(1));

    Call(dde, &IZephDDE::Terminate);
    EXPECT_EQ(Call(dde, &IZephDDE::PokeCurrent, "I", "y"), 0);
    EXPECT_EQ(Call(dde, &IZephDDE::RequestCurrent, "I"), "");
    EXPECT_EQ(Call(dde, &IZephDDE::Request, "S", "T", "I"), "x");
}

TEST_F(DdeTest, OnlyAFailedTransactionIsShown) {
    EXPECT_EQ(Call(dde, &IZephDDE::Poke, "Nobody", "T", "I", "x"), 0);
    EXPECT_EQ(Call(dde, &IZephDDE::Request, "S", "Other", "I"), "");

    ExpectError(DMLERR_NO_CONV_ESTABLISHED);
    EXPECT_EQ(Call(dde, &IZephDDE::RequestCurrent, "I"), "");
    ExpectError(DMLERR_NOTPROCESSED);
    EXPECT_EQ(Call(dde, &IZephDDE::Request, "S", "T", "Unknown"), "");
    ExpectError(DMLERR_NOTPROCESSED);
    EXPECT_EQ(Call(dde, &IZephDDE::Poke, "S", "T", "Unknown", "x"), 0);
    EXPECT_TRUE(HasConversations(0));
}

PFNCALLBACK clientCallback = nullptr;

UINT WINAPI NoteCallback(DWORD* instance, PFNCALLBACK callback, DWORD flags, DWORD reserved) {
    EXPECT_EQ(flags, DWORD{CBF_FAIL_ALLSVRXACTIONS});
    clientCallback = callback;
    return DdeInitializeA(instance, callback, flags, reserved);
}

// Wine's library never tells a client of these, so the test does it in its place.
TEST_F(DdeTest, TellsOfAnEndedConversationAndOfLibraryErrors) {
    const test::Intercept seam(kServer, "DdeInitializeA", NoteCallback);
    ASSERT_EQ(Call(dde, &IZephDDE::Connect, "S", "T"), 1);
    ExpectWarning("DDE Conversation disconnected.\n(Possible invalid server)");
    clientCallback(XTYP_DISCONNECT, 0, nullptr, nullptr, nullptr, nullptr, 0, 0);
    ExpectError(DMLERR_LOW_MEMORY);
    clientCallback(XTYP_ERROR, 0, nullptr, nullptr, nullptr, nullptr, DMLERR_LOW_MEMORY, 0);
}

// What the client holds of the library: string and data handles, and data that it reads.
std::multiset<const void*> heldHandles;

void Give(const void* handle) {
    if (handle != nullptr) heldHandles.insert(handle);
}

void TakeBack(const void* handle) {
    const auto held = heldHandles.find(handle);
    if (held == heldHandles.end()) return ADD_FAILURE() << "given back but not held";
    heldHandles.erase(held);
}

HSZ WINAPI GiveString(DWORD instance, LPCSTR text, int codePage) {
    const HSZ name = DdeCreateStringHandleA(instance, text, codePage);
    Give(name);
    return name;
}

BOOL WINAPI TakeString(DWORD instance, HSZ name) {
    TakeBack(name);
    return DdeFreeStringHandle(instance, name);
}

HDDEDATA WINAPI GiveData(DWORD instance, BYTE* bytes, DWORD size, DWORD offset, HSZ item,
                         UINT format, UINT flags) {
    const HDDEDATA data = DdeCreateDataHandle(instance, bytes, size, offset, item, format, flags);
    Give(data);
    return data;
}

HDDEDATA WINAPI GiveAnswer(BYTE* bytes, DWORD size, HCONV conversation, HSZ item, UINT format,
                           UINT type, DWORD timeout, DWORD* status) {
    const HDDEDATA answer =
        DdeClientTransaction(bytes, size, conversation, item, format, type, timeout, status);
    if (type == XTYP_REQUEST) Give(answer);
    return answer;
}

BOOL WINAPI TakeData(HDDEDATA data) {
    TakeBack(data);
    return DdeFreeDataHandle(data);
}

// The bytes that reading an answer finds, with the size that the server told, in place of the
// server's own; none when the data cannot be read.
std::optional<std::pair<std::string, DWORD>> served;

BYTE* WINAPI Serve(HDDEDATA, DWORD* size) {
    if (!served) return nullptr;
    Give(&served);
    *size = served->second;
    return reinterpret_cast<BYTE*>(served->first.data());
}

BOOL WINAPI EndReading(HDDEDATA) {
    TakeBack(&served);
    return TRUE;
}

// Under Wine the bytes behind an answer are zero, so they are made otherwise here.
TEST_F(DdeTest, ReadsNoFurtherThanTheServerSentAndGivesBackEveryHandle) {
    const test::Intercept strings(kServer, "DdeCreateStringHandleA", GiveString);
    const test::Intercept stringsBack(kServer, "DdeFreeStringHandle", TakeString);
    const test::Intercept data(kServer, "DdeCreateDataHandle", GiveData);
    const test::Intercept answers(kServer, "DdeClientTransaction", GiveAnswer);
    const test::Intercept dataBack(kServer, "DdeFreeDataHandle", TakeData);
    const test::Intercept reading(kServer, "DdeAccessData", Serve);
    const test::Intercept readingEnds(kServer, "DdeUnaccessData", EndReading);

    const std::pair<std::optional<std::pair<std::string, DWORD>>, std::string> cases[] = {
        {{{"12.5\0junk"s, 9}}, "12.5"},
        {{{"1234junk"s, 4}}, "1234"},
        {{{"junk"s, 0}}, ""},
        {std::nullopt, ""},
    };
    for (const auto& [answer, text] : cases) {
        served = answer;
        EXPECT_EQ(Call(dde, &IZephDDE::Request, "S", "T", "I"), text);
        EXPECT_THAT(heldHandles, IsEmpty()) << text;
    }

    ExpectError(DMLERR_NOTPROCESSED);
    EXPECT_EQ(Call(dde, &IZephDDE::Request, "S", "T", "Unknown"), "");
    ExpectError(DMLERR_NOTPROCESSED);
    EXPECT_EQ(Call(dde, &IZephDDE::Poke, "S", "T", "Unknown", "x"), 0);
    EXPECT_THAT(heldHandles, IsEmpty());
}

TEST_F(DdeTest, TheDialogPokesAndRequestsAndKeepsItsTexts) {
    Call(dde, &IZephDDE::ShowDDE);
    test::Window dialog("DDE Control");
    dialog.Type(IDC_SERVER, "S");
    dialog.Type(IDC_TOPIC, "T");
    dialog.Type(IDC_ITEM, "I");
    dialog.Click(IDC_REQUEST);
    EXPECT_EQ(dialog[IDC_CONTENT].Text(), "12.5");
    dialog.Type(IDC_CONTENT, "new");
    dialog.Click(IDC_POKE);
    EXPECT_EQ(server.Item("I"), "new\0"s);

    dialog.Close();
    Call(dde, &IZephDDE::ShowDDE);
    dialog = test::Window("DDE Control");
    EXPECT_EQ(dialog[IDC_CONTENT].Text(), "new");
    dialog.Type(IDC_SERVER, "Nobody");
    user.Expect({"Error poking DDE data to server!", "DDE Control", MB_ICONERROR});
    dialog.Click(IDC_POKE);
    dialog.Click(IDC_REQUEST);
    EXPECT_EQ(dialog[IDC_CONTENT].Text(), "");

    dde.Reset();
    EXPECT_FALSE(dialog.Exists());
}

}  // namespace
