// What the settings readers ask of the layers above them. Declared here, defined by app/.
#pragma once

// ColorTable into the working copy, and back.
void copy_colors_to_working();
void copy_colors_from_working();
