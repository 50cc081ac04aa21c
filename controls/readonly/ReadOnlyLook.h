#pragma once

class QWidget;

// One look for every field that ignores typing: the field is made read-only and takes the
// window's colour instead of the white of a field that can be typed into, and it carries the
// property "somenteLeitura" that a skin styles (QLineEdit[somenteLeitura="true"] { ... }).
// Fields that only wait for the row to be edited (a typed key starts the edit) are not read-only
// in this sense and keep the white.
namespace ReadOnlyLook {

inline constexpr char kProperty[] = "somenteLeitura";

// Makes the field read-only (line edits, text editors, spin boxes, the line edit of an editable
// combo) or writable again, with the matching look.
void apply(QWidget* field, bool readOnly = true);
// Only the look, for a field whose read-only state its own code keeps.
void show(QWidget* field, bool readOnly);
// Whether the field shows the read-only look.
bool isShown(const QWidget* field);

} // namespace ReadOnlyLook
