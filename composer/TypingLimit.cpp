#include "composer/TypingLimit.h"

#include "composer/Fields.h"

#include <QLineEdit>

TypingLimit::TypingLimit(QLineEdit* edit)
    : QObject(edit), edit_(edit), length_(edit->text().size()) {
  // textEdited comes before textChanged, and only for the operator's edits.
  connect(edit, &QLineEdit::textEdited, this, &TypingLimit::Edited);
  connect(edit, &QLineEdit::textChanged, this, [this] { length_ = edit_->text().size(); });
}

void TypingLimit::Edited() {
  const QString text = edit_->text();
  const qsizetype excess = qsizetype(DataOverflow(size_t(length_), size_t(text.size()), limit_));
  if (excess == 0) return;
  // What was just typed or pasted ends at the cursor: its tail is what does not fit.
  const int cursor = edit_->cursorPosition();
  const qsizetype from = qMax<qsizetype>(cursor - excess, 0);
  edit_->setText(QString(text).remove(from, excess));
  edit_->setCursorPosition(int(from));
}
