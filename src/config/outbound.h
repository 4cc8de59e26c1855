// What the settings readers ask of the layers above them. Declared here, defined by app/.
#pragma once

void copy_colors_from_working();
