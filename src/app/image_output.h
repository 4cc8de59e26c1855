// The view handed out of the program: as a PNG image (the image-save command and the
// screenshot key) and printed.
#pragma once
#include <string>

// Writes the view rectangle of the back buffer as a PNG file (temporary name, renamed);
// 1 written, 0 not (nothing then changes on disk).
int capture_to_png(void* window, const std::string& file_name);
// The "Write protect" box captioned with the path.
void write_protect_box(void* window, const std::string& path);
// kCmdImageSave: full detail, overlays, the save dialog in "Target_DMFdir" with the work's title
// proposed; the chosen name becomes the next proposal.
void image_save_command(void* window);
// kCmdPrint: full detail; the default printer (else a PDF file) fetched once, landscape; the
// print dialog; the view rectangle of the back buffer with the tool and gizmo, stretched by
// the device's resolution over 96 dpi, one page a copy, document "QUARVE2000".
void print_command(void* window);
