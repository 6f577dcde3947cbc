// Connects address book export and import to page 8.
#include "shell/frmmain.h"

void frmMain::AttachAddressBook() {}
