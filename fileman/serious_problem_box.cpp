/*
 * Converts the message to a QString, has SeriousProblemText build the text and shows it through
 * the owner's ShowBox.
 */
#include "fileman/serious_problem_box.h"

#include "fileman/fileman.h"
#include "ui/core/serious_problem.h"

void ShowSeriousProblemBox(TFileMan& owner, const WideString& message) {
  owner.ShowBox(kSeriousProblemType, SeriousProblemText(QString::fromStdU16String(message)), kSeriousProblemButtons,
                kIntegrityHelpContext);
}
