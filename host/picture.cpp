// picture.cpp: the runtime's window buffer, headless. No window opens:
// screen makes the buffer, the drawing statements change it, and bmpsave
// writes it as the runtime does, a 24-bit Windows BMP with its rows
// bottom-up, each padded to 4 bytes.
//
//   screen 0, 64, 48 : color 255, 0, 0 : boxf 0, 0, 9, 9 : bmpsave "red.bmp"
//
// cxhost draws only after screen, into a buffer it knows the state of;
// where the runtime would use a position or colour cxhost does not keep,
// it refuses. mes draws its text into the picture in the runtime, and
// cxhost draws no text, so a picture with text in it is not saved. The
// window's statements redraw, title, wait and await change nothing a
// headless run shows: their parameters are read and checked, no more.
#include <stdio.h>

#include "host.h"

namespace {

struct Picture {
    bool open;
    int width, height;
    unsigned char red, green, blue;
    std::vector<unsigned char> pixels;  // top row first, 3 bytes a pixel: red, green, blue
    int textLine;                       // where mes last drew text into it; -1: none
};

Picture picture;

void RequireScreen(const char* name)
{
    if (!picture.open)
        Fail(std::string(name) + " before screen: cxhost draws only into the buffer screen 0, w, h makes");
}

int32_t Coordinate(const char* name)
{
    Value v;
    if (!TakeParameter(&v))
        Fail(std::string(name) + ": cxhost takes every coordinate written out");
    return IntOf(v);
}

void Plot(int64_t x, int64_t y)
{
    if (x < 0 || y < 0 || x >= picture.width || y >= picture.height)
        return;
    unsigned char* p = &picture.pixels[(size_t)((y * picture.width + x) * 3)];
    p[0] = picture.red, p[1] = picture.green, p[2] = picture.blue;
}

void Put16(std::vector<unsigned char>& out, uint32_t v)
{
    out.push_back((unsigned char)v), out.push_back((unsigned char)(v >> 8));
}

void Put32(std::vector<unsigned char>& out, uint32_t v)
{
    Put16(out, v & 0xffff), Put16(out, v >> 16);
}

}  // namespace

bool writeFiles = true;

void TextDrawn()
{
    if (picture.open)
        picture.textLine = currentLine;
}

void ReleasePicture() { picture = Picture{}; }

// screen 0, width, height: a white buffer, black to draw with.
void Screen(const Instr&)
{
    int32_t id = IntParameter(0);
    int32_t width = IntParameter(640), height = IntParameter(480);
    EndStatement("screen (cxhost takes screen 0, width, height)");
    if (id != 0)
        Fail("screen " + std::to_string(id) + ": cxhost has only screen 0");
    if (width < 1 || height < 1)
        RuntimeError(3, "screen of " + std::to_string(width) + " x " + std::to_string(height));
    if (width > maxPictureSide || height > maxPictureSide)
        Fail("cxhost makes no screen wider or taller than " + std::to_string(maxPictureSide));
    picture = Picture{true, width, height, 0, 0, 0, {}, -1};
    picture.pixels.assign((size_t)width * (size_t)height * 3, 255);
}

// color r, g, b: each part keeps its low 8 bits, as a Windows RGB value does.
void Color(const Instr&)
{
    RequireScreen("color");
    int32_t r = IntParameter(0), g = IntParameter(0), b = IntParameter(0);
    EndStatement("color");
    picture.red = (unsigned char)r, picture.green = (unsigned char)g, picture.blue = (unsigned char)b;
}

void Pset(const Instr&)
{
    RequireScreen("pset");
    int32_t x = Coordinate("pset"), y = Coordinate("pset");
    EndStatement("pset");
    Plot(x, y);
}

// boxf x1, y1, x2, y2: both corners included; what lies outside is cut off.
void Boxf(const Instr&)
{
    RequireScreen("boxf");
    int64_t x1 = Coordinate("boxf"), y1 = Coordinate("boxf");
    int64_t x2 = Coordinate("boxf"), y2 = Coordinate("boxf");
    EndStatement("boxf");
    if (x1 > x2 || y1 > y2)
        Fail("boxf: cxhost takes the top-left corner first");
    int64_t left = x1 < 0 ? 0 : x1, right = x2 < picture.width ? x2 : picture.width - 1;
    int64_t top = y1 < 0 ? 0 : y1, bottom = y2 < picture.height ? y2 : picture.height - 1;
    if (left <= right && top <= bottom)
        Steps((right - left + 1) * (bottom - top + 1) / pixelsPerStep);
    for (int64_t y = y1 < 0 ? 0 : y1; y <= y2 && y < picture.height; y++)
        for (int64_t x = x1 < 0 ? 0 : x1; x <= x2 && x < picture.width; x++)
            Plot(x, y);
}

void Bmpsave(const Instr&)
{
    RequireScreen("bmpsave");
    std::string path = StringParameter();
    EndStatement("bmpsave");
    if (picture.textLine >= 0)
        Fail("bmpsave \"" + path + "\": the runtime's picture holds the text mes drew at " + Where(picture.textLine) +
             ", which cxhost does not draw; nothing is written (save the picture before the mes)");
    uint32_t row = ((uint32_t)picture.width * 3 + 3) & ~3u;
    uint32_t image = row * (uint32_t)picture.height;
    std::vector<unsigned char> out;
    out.push_back('B'), out.push_back('M');
    Put32(out, 14 + 40 + image);
    Put32(out, 0);        // reserved
    Put32(out, 14 + 40);  // where the pixels start
    Put32(out, 40);       // the info header's size
    Put32(out, (uint32_t)picture.width);
    Put32(out, (uint32_t)picture.height);  // positive: bottom-up
    Put16(out, 1);        // planes
    Put16(out, 24);       // bits a pixel
    Put32(out, 0);        // no compression
    Put32(out, image);
    Put32(out, 0), Put32(out, 0);  // pixels a metre
    Put32(out, 0), Put32(out, 0);  // no palette
    for (int y = picture.height - 1; y >= 0; y--) {
        const unsigned char* p = &picture.pixels[(size_t)y * (size_t)picture.width * 3];
        for (int x = 0; x < picture.width; x++, p += 3)
            out.push_back(p[2]), out.push_back(p[1]), out.push_back(p[0]);
        for (uint32_t pad = (uint32_t)picture.width * 3; pad < row; pad++)
            out.push_back(0);
    }
    if (!writeFiles)
        return;
    FILE* f = fopen(path.c_str(), "wb");
    if (f == nullptr || fwrite(out.data(), 1, out.size(), f) != out.size() || fclose(f) != 0)
        Fail("bmpsave: cannot write " + path);
}

// redraw 0 holds the window's updates back, redraw 1 shows them.
void Redraw(const Instr&)
{
    Value v;
    if (!TakeParameter(&v))
        Fail("redraw: cxhost takes redraw 0 or redraw 1");
    int32_t mode = IntOf(v);
    EndStatement("redraw (cxhost takes redraw 0 or redraw 1)");
    if (mode != 0 && mode != 1)
        Fail("redraw " + std::to_string(mode) + ": cxhost takes redraw 0 or redraw 1");
}

void Title(const Instr&)
{
    StringParameter();
    EndStatement("title");
}

// wait n (n x 10 ms) and await n (n ms): headless, no time need pass.
static void Pause(const char* name)
{
    Value v;
    if (!TakeParameter(&v))
        Fail(std::string(name) + ": cxhost takes the time written out");
    int32_t time = IntOf(v);
    EndStatement(name);
    if (time < 0)
        Fail(std::string(name) + " " + std::to_string(time) + ": cxhost takes a time of 0 or more");
}

void Wait(const Instr&) { Pause("wait"); }
void Await(const Instr&) { Pause("await"); }
