// What the program writes back to the INI file at exit (the window placement, the view
// flags, the customised colour groups, the work sizes), its number format, and the colour
// file (".CTC") reader.
#pragma once
#include <string>
#include <vector>

#include "platform/profile.h"
#include "records/config_settings.h"

// An INI number: an integral value as an integer ("-0" as "0"; beyond 64 bits "%.0f"),
// else six decimals with the trailing zeros removed (0.0000001 gives "0."). Locale-free.
std::string format_ini_number(double value);
// "(xmin,ymin,zmin,xmax,ymax,zmax)" of WorkBox.
std::string format_initial_size();
// The INITIAL SIZE2 text of DmfDataSettings, in the order its reader takes it.
std::string format_initial_size2();
// "(r,g,b)" of a colour.
std::string format_ini_color(ColorRef color);
// The [Save], [Define] and [DMFdata] entries save_display_settings writes, in order; the
// placement entries only with DISPLAY 1 and a window that is not minimised (they also go to
// SaveSettings).
std::vector<ProfileEntry> display_settings_entries(void* main_window);
