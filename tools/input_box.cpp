#include "tools/input_box.h"

#include "clib/number.h"
#include "clib/ui/dialog.h"
#include "tools/resource.h"

namespace {

class CInputBox : public ui::Dialog {
public:
    CInputBox(std::string message, std::string input)
        : Dialog(IDD_INPUT_BOX), message_(std::move(message)), input_(std::move(input)) {}

    const std::string& Input() const { return input_; }

private:
    void Exchange(ui::Fields& fields) override {
        fields.Text(IDC_MESSAGE, message_);
        fields.Text(IDC_INPUT, input_);
    }

    std::string message_;
    std::string input_;
};

}  // namespace

std::optional<std::string> AskForText(const std::string& message, const std::string& offer) {
    CInputBox box(message, offer);
    if (!box.DoModal()) return std::nullopt;
    return box.Input();
}

std::optional<double> AskForNumber(const std::string& message, const std::string& offer) {
    const std::optional<std::string> answer = AskForText(message, offer);
    if (!answer) return std::nullopt;
    return number::TypedDouble(*answer);
}
