/*
 * Defines the settings the header declares, with their initial values, and resetSettings, which
 * puts the same values back so that a later run in one process starts as the first did.
 */
#include "driver/settings.h"

outputFormat ofmt = LaTeX;
bool asciiOnly = false;
bool babelon = false;
std::string babelang;
bool singleFileHTML = false;
bool debugParser = false;
std::string debugParserFile;
bool dosCharacters = false;
bool flattenISOchars = false;
bool frenchPunct = false;
bool specialStrip = false;
bool cleanText = false;
bool checkText = false;
bool verbose = false;
std::string savePrologueFile;
std::string saveEpilogueFile;
std::string infile = "-";
std::string outfile = "-";

void resetSettings()
{
    // Each value here must match its initializer above; a setting missing here keeps the last
    // run's value.
    ofmt = LaTeX;
    asciiOnly = babelon = singleFileHTML = debugParser = false;
    dosCharacters = flattenISOchars = frenchPunct = specialStrip = false;
    cleanText = checkText = verbose = false;
    babelang.clear();
    debugParserFile.clear();
    savePrologueFile.clear();
    saveEpilogueFile.clear();
    infile = "-";
    outfile = "-";
}
