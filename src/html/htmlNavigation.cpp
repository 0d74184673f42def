// The navigation panels of the chapter files and the button images they show.
#include <string>

#include "html/buttonImages.h"
#include "html/htmlGenerator.h"
#include "pipeline/outputFile.h"

namespace quirn {

// Appends one row of three buttons (previous, contents, next); a chapter number of 0 means no
// neighbour on that side and shows the greyed image without a link, so previous 3 links to
// linkName plus "_chap3.html".
void HTMLGenerationSink::createNavigationPanel(std::string& out, int previous, int next, bool asParagraph)
{
    if (asParagraph) out += "<p align=right>\n";
    if (previous == 0)
        out += "<img align=middle src=\"prev_gr.gif\" height=32 width=32 border=0 alt=\"\"> &nbsp; &nbsp;\n";
    else
        out += "<a href=\"" + linkName + "_chap" + std::to_string(previous) +
               ".html\"><img align=middle src=\"prev.gif\" height=32 width=32 border=0 alt=\"Previous\"></a> "
               "&nbsp; &nbsp;\n";
    out += "<a href=\"" + linkName +
           ".html\"> <img align=middle src=\"up.gif\" height=32 width=32 border=0 alt=\"Contents\"></a> &nbsp; "
           "&nbsp;\n";
    if (next == 0)
        out += "<img align=middle src=\"next_gr.gif\" height=32 width=32 border=0 alt=\"\">\n";
    else
        out += "<a href=\"" + linkName + "_chap" + std::to_string(next) +
               ".html\"><img align=middle src=\"next.gif\" height=32 width=32 border=0 alt=\"Next\"></a>\n";
    if (asParagraph) out += "</p>\n";
    // Counts the newlines appended above: three button lines, plus the opening and closing
    // paragraph lines, so 3 + 2 = 5; it must change whenever a line is added here.
    chapterLines += asParagraph ? 5 : 3;
}

// Panels name these images bare, so each is written into setFolder beside the chapter files.
void HTMLGenerationSink::createNavButtons()
{
    createNavButton("next", d_next, d_next_length);
    createNavButton("prev", d_prev, d_prev_length);
    createNavButton("up", d_up, d_up_length);
    createNavButton("next_gr", d_next_gr, d_next_gr_length);
    createNavButton("prev_gr", d_prev_gr, d_prev_gr_length);
}

void HTMLGenerationSink::createNavButton(const std::string& name, const unsigned char* data, std::size_t length)
{
    // setFolder already ends in a slash or is empty, so "next" becomes setFolder plus "next.gif".
    outputFile& image = files.open(setFolder + name + ".gif");
    image.write(reinterpret_cast<const char*>(data), length);
    files.close(image);
}

}  // namespace quirn
