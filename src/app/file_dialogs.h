// The three file dialogs: definition files and models by kind, saves by kind, NC data.
// Texts by AppState.english_ui; one filter entry per loaded plug-in of the matching kind;
// the filter last chosen is remembered per kind (FileDialogState); the folder of the chosen
// path comes back for the next opening.
#pragma once
#include <string>

// Open kinds: 0 tool table, 1 controller, 2 work model, 4 machine, 5 basic model.
constexpr int kOpenToolTable = 0, kOpenController = 1, kOpenWorkModel = 2, kOpenMachine = 4,
              kOpenBasicModel = 5;
// Save kinds: 1 work model, 2 NC data, 3 image.
constexpr int kSaveWorkModel = 1, kSaveNcData = 2, kSaveImage = 3;

// 1 when a file was chosen: path := its full path, folder := its folder. For kinds 2 and 5
// the filter index is also the work-file or basic-model kind. Cancel changes nothing.
int open_setting_file_dialog(void* window, int kind, std::string& folder, std::string& path);
// The same for saves; path comes in as the proposed name. The chosen filter index is the
// output type (FileDialogState.output_type).
int save_file_dialog(void* window, int kind, std::string& folder, std::string& path);
// The NC dialog: pattern_path comes in as the [NCdata] Target_NCfile pattern and holds the
// chosen path on 1.
int open_nc_file_dialog(void* window, std::string& folder, std::string& pattern_path);

// The pattern of a plug-in entry: ".A;.BB" gives "*.A;*.BB", ".ABC" gives "*.ABC".
std::string extension_list_to_filter(const std::string& list);
// The work-file load and save dialogs of the work commands.
void install_file_dialog_hooks();
