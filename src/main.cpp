// TaviCust: reads the command line, then builds the application object and the main window.
#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>

#include "commands/commandcontext.h"
#include "commands/commands.h"
#include "common/dialogs.h"
#include "platform/background.h"
#include "platform/fontconfiguration.h"
#include "shell/appidentity.h"
#include "shell/frmmain.h"
#include "shell/qttexts.h"
#include "shell/readablestyle.h"
#include "wine/typedpath.h"

namespace {

struct CommandLine {
  std::string clientFolder;      // --client-folder; empty when not given
  std::string clientFolderNote;  // why that folder cannot be opened; empty when it can
};

// What the command line tells the user, in English or in Japanese.
struct CommandLineTexts {
  const char* description;
  const char* help;
  const char* version;
  const char* folder;
  const char* unexpected;  // %s: the argument
  const char* noFolder;    // %s: what was typed, %s: why it names no folder
  const char* noIni;       // %s: the folder
};

constexpr CommandLineTexts kEnglish = {
    "Tavi カスタマイザ: edits the settings of the Tavi / TaviQ mail client (Tavi.ini), "
    "converts its address book to and from CSV and registers it as the mail program.",
    "Displays this help.",
    "Displays the version.",
    "Opens the client installation in <DIR> (a folder holding Tavi.ini).",
    "tavicust: unexpected argument '%s'\n\n%s",
    "tavicust: %s: %s; choose the client folder instead\n",
    "tavicust: %s holds no Tavi.ini; choose the client folder instead\n",
};

constexpr CommandLineTexts kJapanese = {
    "Tavi カスタマイザ: メールソフト Tavi / TaviQ の設定 (Tavi.ini) を変更し、アドレス帳を "
    "CSV と相互に変換し、既定のメールソフトとして登録します。",
    "このヘルプを表示します。",
    "バージョンを表示します。",
    "<DIR> にあるクライアントのインストール (Tavi.ini のあるフォルダ) を開きます。",
    "tavicust: 余分な引数 '%s' があります\n\n%s",
    "tavicust: %s: %s。クライアントのフォルダを選択してください\n",
    "tavicust: %s に Tavi.ini がありません。クライアントのフォルダを選択してください\n",
};

// Parses the command line with a core application only, so --help, --version and a wrong
// option are answered without a display. Returns the exit code when the tool ends here.
std::optional<int> ParseCommandLine(int argc, char** argv, CommandLine& out) {
  QCoreApplication core(argc, argv);
  const bool japanese = JapaneseMessagesLocale();
  const CommandLineTexts& texts = japanese ? kJapanese : kEnglish;
  // Qt's own parts of the help and its error texts follow the same language.
  if (japanese) InstallJapaneseQtTexts(core);
  QCommandLineParser parser;
  parser.setApplicationDescription(QString::fromUtf8(texts.description));
  // Qt's own options (-platform, -style, ...) are read by QApplication later; accept them
  // here in the single-dash form Qt documents.
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  const QCommandLineOption help({"h", "help"}, QString::fromUtf8(texts.help));
  const QCommandLineOption version({"v", "version"}, QString::fromUtf8(texts.version));
  const QCommandLineOption folder("client-folder", QString::fromUtf8(texts.folder), "DIR");
  parser.addOption(help);
  parser.addOption(version);
  parser.addOption(folder);
  for (const char* name : {"platform", "platformpluginpath", "platformtheme", "plugin", "display",
                           "geometry", "qwindowgeometry", "qwindowicon", "qwindowtitle", "style",
                           "stylesheet", "session", "name", "title"}) {
    QCommandLineOption qt(name, QString(), "value");
    qt.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(qt);
  }
  for (const char* name : {"reverse", "widgetcount", "nograb", "dograb", "sync"}) {
    QCommandLineOption qt(name);
    qt.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(qt);
  }

  if (!parser.parse(QCoreApplication::arguments())) {
    std::fprintf(stderr, "tavicust: %s\n\n%s", qPrintable(parser.errorText()),
                 qPrintable(parser.helpText()));
    return 2;
  }
  if (!parser.positionalArguments().isEmpty()) {
    std::fprintf(stderr, texts.unexpected, qPrintable(parser.positionalArguments().first()),
                 qPrintable(parser.helpText()));
    return 2;
  }
  if (parser.isSet(help)) {
    std::fputs(qPrintable(parser.helpText()), stdout);
    return 0;
  }
  if (parser.isSet(version)) {
    std::printf("TaviCust %s\n", kToolVersion);
    return 0;
  }
  if (parser.isSet(folder)) {
    const QString typed = parser.value(folder);
    const FolderCheck given =
        CheckTypedFolder(typed.toStdString(), TypedPathBase::FromEnvironment(), "Tavi.ini");
    // A text that names no folder is read as a plain path: it names no folder with a
    // Tavi.ini, so start-up asks for the folder as it does for any such folder.
    out.clientFolder =
        given.path.empty() ? QFileInfo(typed).absoluteFilePath().toStdString() : given.path;
    if (given.problem == FolderCheck::Problem::NoRequiredFile) {
      std::fprintf(stderr, texts.noIni, given.path.c_str());
    } else if (given.problem != FolderCheck::Problem::None) {
      std::fprintf(stderr, texts.noFolder, qPrintable(typed),
                   (japanese ? given.reasonJa : given.reason).c_str());
    }
    // The window is Japanese whatever the locale: the folder dialog says it there too.
    if (given.problem != FolderCheck::Problem::None)
      out.clientFolderNote = "--client-folder " + typed.toStdString() + ": " + given.reasonJa;
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  // A command word runs that command without the window.
  if (argc > 1 && IsCommandWord(argv[1])) return RunCommand(argc, argv);
  CommandLine commandLine;
  if (std::optional<int> code = ParseCommandLine(argc, argv, commandLine)) return *code;
  UseShippedFontConfiguration();
  QApplication app(argc, argv);
  InstallJapaneseQtTexts(app);
  ApplyAppIdentity();
  ApplyPaletteFromEnvironment();
  ApplyReadableStyle();
  QFileInfo exe(QCoreApplication::applicationFilePath());
  QtDialogs dialogs;
  dialogs.SetTypedFolderReader(ReadTypedFolder);
  AppContext context;
  context.exeFolder = exe.absolutePath().toStdString();
  context.exeName = exe.completeBaseName().toStdString();
  context.clientFolder = commandLine.clientFolder;
  context.clientFolderNote = commandLine.clientFolderNote;
  context.dialogs = &dialogs;
  context.wineRegistry = true;
  auto window = std::make_unique<frmMain>(context);
  dialogs.SetOwner(window.get());
  // Ending the desktop session closes the window without writing the own settings.
  QObject::connect(&app, &QGuiApplication::commitDataRequest, window.get(),
                   [w = window.get()] { w->SuppressOwnSave = true; });
  int code = 0;
  if (window->Startup() == StartupResult::Ready) {
    window->show();
    code = QApplication::exec();
  }
  // The last window is gone: the window's own ending (its files, the single-instance lock)
  // is done here, and background work still under way (a search of the disk, a read waiting
  // for Wine) is not waited for.
  window.reset();
  dialogs.SetOwner(nullptr);
  if (BackgroundWorkPending() > 0) ExitWithoutWaitingForBackgroundWork(code);
  return code;
}
