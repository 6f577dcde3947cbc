// Connects address book export (comAddtoCsv) and import (comCsvtoAdd) to page 8.
#include <QCheckBox>
#include <QPushButton>

#include "addressbook/exchange.h"
#include "common/controls.h"
#include "shell/frmmain.h"

namespace {

// chkOldAddress counts whether it is shown or not; a window without it works on the new book.
AddressExchange ExchangeOf(const frmMain* window) {
  auto* chkOldAddress = Control<QCheckBox>(window, "chkOldAddress");
  return {window->Target.ClientFolder, chkOldAddress && chkOldAddress->isChecked(),
          window->DefinitionFilePath, &window->dialogs()};
}

}  // namespace

void frmMain::AttachAddressBook() {
  if (auto* comAddtoCsv = Control<QPushButton>(this, "comAddtoCsv"))
    connect(comAddtoCsv, &QPushButton::clicked, this,
            [this] { ExportAddressBook(ExchangeOf(this)); });
  if (auto* comCsvtoAdd = Control<QPushButton>(this, "comCsvtoAdd"))
    connect(comCsvtoAdd, &QPushButton::clicked, this,
            [this] { ImportAddressBook(ExchangeOf(this)); });
}
