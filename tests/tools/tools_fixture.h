#pragma once

#include "clib/com/handle.h"
#include "idl/KorvexTools.h"
#include "idl/Outside.h"
#include "tests/support/fixture.h"
#include "tools/resource.h"

class ToolsFixture : public test::Fixture {
protected:
    // "(none)" for null.
    static std::string NameOf(const com::Ptr<IDispatch>& spectrum) {
        return spectrum ? Call(com::Query<ISpectrum>(spectrum), &ISpectrum::get_Name) : "(none)";
    }

    com::Ptr<ISpectrum> NewSpectrum(const std::string& name) const {
        return com::Query<ISpectrum>(Call(tools, &IZephTools::GetNewSpectrum, name));
    }

    // Awaits an input box with this message and offer, types into it and presses a button.
    void AnswerInputBox(const std::string& message, const std::string& offer,
                        const std::string& typed, int button = IDOK) {
        user.ExpectDialog("Input box", [=](const test::Window& box) {
            EXPECT_EQ(box[IDC_MESSAGE].Text(), message);
            EXPECT_EQ(box[IDC_INPUT].Text(), offer);
            box.Type(IDC_INPUT, typed);
            box.Click(button);
        });
    }

    static com::OwnedWindow MakeHostWindow() {
        return com::OwnedWindow(CreateWindowExA(0, "STATIC", "Host", WS_POPUP | WS_VISIBLE, 0, 0,
                                                50, 50, nullptr, nullptr, nullptr, nullptr));
    }

    com::Ptr<IZephTools> tools = com::Create<ZephTools, IZephTools>();
};
