// Connects the registrations (mail program, run paths, reset) to pages 8 and 9.
#include "shell/frmmain.h"

void frmMain::AttachRegistry() {}
