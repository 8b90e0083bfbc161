#pragma once
// The virtual 80x25 text screen: a grid of CP437 bytes with PC colours, one active window with
// its cursor, and the writing rules for text in a window (line feed, carriage return, bell,
// backspace, wrap and scroll). Coordinates are 1-based; windows are given in screen
// coordinates, the cursor relative to the active window.
#include <string>
#include <string_view>

#include "platform/terminal.h"

struct Window {
    int left = 1, top = 1, right = SCREEN_COLUMNS, bottom = SCREEN_ROWS;
};

class Screen {
  public:
    void window(int left, int top, int right, int bottom);
    const Window &activewindow() const { return active; }
    // Fills the active window with blanks in the current colours, cursor to its top-left cell.
    void clrscr();
    // Clears from the cursor to the end of the window's row.
    void clreol();
    void gotoxy(int column, int row);
    int wherex() const { return cursorx; }
    int wherey() const { return cursory; }
    void textcolor(int colour);
    void textbackground(int colour);
    int textattr() const { return attr; }
    void settextattr(int attribute) { attr = attribute; }
    void hidecursor() { cursorvisible = false; }
    void showcursor() { cursorvisible = true; }
    bool iscursorvisible() const { return cursorvisible; }
    // Writes a text at the cursor under the writing rules; returns the number of bells met.
    int cputs(std::string_view text);
    // Writes like cputs, but cut at the window's right edge: after the last column the cursor
    // does not wrap, and the characters that would follow on that row are dropped.
    int cputscut(std::string_view text);

    const Grid &cells() const { return grid; }
    // The characters of screen row `row` (1-based), 80 bytes.
    std::string rowtext(int row) const;
    // The colour (text colour, 0..15) of the cell at screen column and row.
    int colourat(int column, int row) const;

  private:
    int width() const { return active.right - active.left + 1; }
    int height() const { return active.bottom - active.top + 1; }
    Cell &at(int column, int row) { return grid[row - 1][column - 1]; }
    int write(std::string_view text, bool wrap);
    void linefeed();
    void scrollup();
    Grid grid{};
    Window active;
    int cursorx = 1, cursory = 1;
    int attr = 0x07;
    bool cursorvisible = true;
};
