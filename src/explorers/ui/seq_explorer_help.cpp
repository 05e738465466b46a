/*
 * Sets the window's own help page, then takes each name of the help table, turns a menu path into
 * an object name and gives the name's context to the objects found under it.
 */
#include "explorers/ui/seq_explorer_help.h"

#include <QMainWindow>
#include <QString>

#include "common/string_utils.h"
#include "explorers/sequence/seq_explorer_actions.h"
#include "platform_qt/help_key.h"

namespace zova {

void AssignSeqExplorerHelp(QMainWindow& Form) {
  SetHelpPage(&Form, SeqExplorerHelpContext, SeqExplorerHelpKeyword);
  for (const std::string& name : SeqExplorerHelpContextNames()) {
    // A menu is named after its path without '&' and blanks ("Statistics/NucleotidePairFrequenciesMenu").
    const std::string object =
        name.starts_with("menu:") ? ReplaceAll(ReplaceAll(name.substr(5), "&", ""), " ", "") + "Menu" : name;
    // Objects sharing a name all get the context; a name without an object is passed over.
    for (QObject* o : Form.findChildren<QObject*>(QString::fromStdString(object)))
      SetHelpContext(o, SeqExplorerHelpContextOf(name));
  }
}

}  // namespace zova
