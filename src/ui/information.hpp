// The information pages about the DSMC method and the program, and the dialog
// "Type of Information" that chooses one of them.
#pragma once

#include <QWidget>

#include "ui/controls.hpp"

namespace vorta::ui {

// Ids of the OK buttons of the selection dialog and the pages.
inline constexpr int INFO_OK = 1;
// The radio buttons of "Type of Information": "The DSMC Method" .. "FAQ about VORTA".
inline constexpr int INFO_CHOICE = 1510;

// The selection dialog 151 and the pages 152 .. 155.
DialogTemplate information_choice_template();
DialogTemplate information_page_template(int id);

// Asks for the type of information (1 .. 4; 0 when the dialog is closed).
int ask_information_type(QWidget* parent);
// Shows page 152 + choice - 1 modally and centred until "OK" is pressed.
void show_information(QWidget* parent, int choice);

}  // namespace vorta::ui
