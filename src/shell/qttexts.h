// Qt's own dialog texts (message box buttons, the file dialog) in Japanese.
#pragma once

class QCoreApplication;

// The tool speaks Japanese whatever the desktop's language. False when Qt's translations
// are not installed; Qt then keeps its English texts.
bool InstallJapaneseQtTexts(QCoreApplication& app);
