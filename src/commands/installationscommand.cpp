// tavicust installations: the client installations the search finds in the user's prefixes,
// as the folder choice lists them.
#include <QJsonArray>

#include "commands/commandcontext.h"
#include "wine/discovery.h"

// Each installation found becomes one tab-separated line and one JSON row. Finding none is no
// failure: the array is empty and the status is Done.
int RunInstallationsCommand(CommandContext& c) {
  if (c.Words().size() > 1)
    return c.Finish(ExitStatus::Usage, c.Say({"usage: tavicust installations [--json]",
                                              "使い方: tavicust installations [--json]"}));
  QJsonArray rows;
  for (const ClientInstallation& found :
       FindClientInstallations(DiscoveryPlaces::FromEnvironment())) {
    QJsonObject row;
    row["folder"] = QString::fromStdString(found.folder);
    row["prefix"] = QString::fromStdString(found.prefix);
    row["tavi"] = found.tavi;
    row["taviq"] = found.taviQ;
    row["registrations"] = found.prefixSetUp;
    rows.append(row);
    // With both programs present the column reads "Tavi, TaviQ", with one of them just its name.
    std::string programs = found.tavi ? "Tavi" : "";
    if (found.taviQ) programs += programs.empty() ? "TaviQ" : ", TaviQ";
    // The note is a fourth column that appears only when the prefix is not set up, so a script
    // splitting on tabs must expect three or four fields. JSON gives the same fact as
    // registrations.
    c.Line(found.folder + "\t" + programs + "\t" + found.prefix +
           (found.prefixSetUp ? ""
                              : c.Say({"\t(no registrations: the prefix has no system.reg)",
                                       "\t（登録できません: プレフィックスに system.reg "
                                       "がありません）"})));
  }
  c.Answer()["installations"] = rows;
  return c.Finish(ExitStatus::Done);
}
