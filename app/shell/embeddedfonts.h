// The fonts built into the program (assets/fonts): Jost, "Jost Tabular" (Jost
// whose digits are its tabular figures) and the icon font "Customs".
#pragma once

// Adds every embedded font file to the application's font database, so the
// views can name their families. Returns how many files were added.
int addEmbeddedFonts();
