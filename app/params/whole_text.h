// Line edits that widen past their usual width when their text needs it.
#pragma once

class QLineEdit;

namespace ParamsPanel {

// What field adds around the advance of its text: the cursor, the edit's own margins inside
// its frame, its text and contents margins, and the frame as its style (style sheets
// included) draws it.
int textOverhead(const QLineEdit& field);

// Lets field grow past its usual width as far as its text needs, following every change
// of the text; a layout short of room may still narrow it to its minimum.
void growForText(QLineEdit* field, int usualWidth);
// As growForText, and field never narrows below its text.
void keepTextWhole(QLineEdit* field, int usualWidth);

}  // namespace ParamsPanel
