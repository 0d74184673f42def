// Process-wide settings, named after their options. The driver sets them once
// from the command line; the stages only read them.
#pragma once

#include <string>

enum outputFormat { LaTeX = 0, HTML = 1, Palm = 2 };

extern outputFormat ofmt;
extern bool asciiOnly;
extern bool babelon;
extern std::string babelang;
extern bool singleFileHTML;
extern bool debugParser;
extern std::string debugParserFile;
extern bool dosCharacters;
extern bool flattenISOchars;
extern bool frenchPunct;
extern bool specialStrip;
extern bool cleanText;
extern bool checkText;
extern bool verbose;
extern std::string savePrologueFile;
extern std::string saveEpilogueFile;
extern std::string infile;
extern std::string outfile;

// Puts every setting back to its initial value (for running several
// conversions in one process).
void resetSettings();
