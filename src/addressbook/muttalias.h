// mutt alias files: "alias <nick> <name> <<address>>" lines, as mutt's "create-alias" writes
// them and abook exports them.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "addressbook/people.h"

// One line per contact that has an address. The nick is the address's local part in lower
// case, letters, digits, ".", "-" and "_" kept and every other character "_", starting with a
// letter or digit ("contact" when nothing is left), made unique by "-2", "-3", ...; the name
// goes in double quotes when it holds a character that is special in a mail header. The
// characters mutt's configuration reader would act on (backslash, backquote, "$", "#") are
// escaped with a backslash, and control characters become blanks, so a line is read back as
// the one alias it says and never runs a command. Comments are not kept (aliases have none).
std::string BuildMuttAliases(const std::vector<ContactEntry>& contacts);

// Every alias line of the file, in order, one entry per address of its list ("Name <addr>",
// "\"Name\" <addr>", "addr (Name)" or a bare address; a name with an unquoted comma as abook
// writes it is one name), comments left empty. Other lines
// (other commands, "#" comments) are passed over; a backslash at the end of a line joins the
// next one; values that are not UTF-8 read as CP932. A record is one alias line.
ContactRecords ReadMuttAliases(std::string_view bytes);

// True when the start of a file is a mutt alias file: its first line that is not empty or a
// comment is an "alias" command.
bool LooksLikeMuttAliases(std::string_view head);
