#include "controller/dde_dialog.h"

#include "controller/resource.h"

CDDE::CDDE() : Panel(IDD_DDE) {}

void CDDE::Exchange(ui::Fields& fields) {
    fields.Text(IDC_SERVER, server_);
    fields.Text(IDC_TOPIC, topic_);
    fields.Text(IDC_ITEM, item_);
    fields.Text(IDC_CONTENT, content_);
}

void CDDE::OnClick(int id) {
    if (id == IDC_POKE) OnPoke();
    if (id == IDC_REQUEST) OnRequest();
}

void CDDE::OnPoke() {
    ReadFields();
    if (!client_.Poke(server_, topic_, item_, content_)) {
        ui::ShowError(Window(), "Error poking DDE data to server!", "DDE Control");
    }
    WriteFields();
}

void CDDE::OnRequest() {
    ReadFields();
    content_ = client_.Request(server_, topic_, item_);
    WriteFields();
}
