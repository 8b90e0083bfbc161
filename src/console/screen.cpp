/*
 * Keeps an in-memory text screen on which cursor moves and writes are relative to the active
 * window; nothing here draws on the terminal. Both text calls share one write loop, which advances
 * the cursor and hands row changes to the scroller, so cells outside the window stay untouched.
 * Blanks and characters alike take the current attribute.
 */
#include "console/screen.h"

void Screen::window(int left, int top, int right, int bottom) {
    // Like the PC console, a window that does not fit the screen is ignored.
    if (left < 1 || top < 1 || right > SCREEN_COLUMNS || bottom > SCREEN_ROWS || left > right ||
        top > bottom)
        return;
    active = Window{left, top, right, bottom};
    // The cursor is relative to the window, so an old position could lie outside the new one.
    cursorx = 1;
    cursory = 1;
}

void Screen::clrscr() {
    for (int row = active.top; row <= active.bottom; ++row)
        for (int column = active.left; column <= active.right; ++column)
            at(column, row) = Cell{' ', static_cast<unsigned char>(attr)};
    cursorx = 1;
    cursory = 1;
}

void Screen::clreol() {
    int row = active.top + cursory - 1;
    // After a cut write the cursor may stand one past the right edge; the loop then clears
    // nothing.
    for (int column = active.left + cursorx - 1; column <= active.right; ++column)
        at(column, row) = Cell{' ', static_cast<unsigned char>(attr)};
}

void Screen::gotoxy(int column, int row) {
    // A position outside the active window is ignored.
    if (column < 1 || row < 1 || column > width() || row > height())
        return;
    cursorx = column;
    cursory = row;
}

void Screen::textcolor(int colour) {
    attr = (attr & 0xF0) | (colour & 0x0F);
}

void Screen::textbackground(int colour) {
    // Keeps the text colour and bit 7, and takes three bits of the colour: 0x07 with colour 1
    // becomes 0x17.
    attr = (attr & 0x8F) | ((colour & 0x07) << 4);
}

int Screen::cputs(std::string_view text) {
    return write(text, true);
}

int Screen::cputscut(std::string_view text) {
    return write(text, false);
}

int Screen::write(std::string_view text, bool wrap) {
    int bells = 0;
    for (char c : text) {
        switch (c) {
        case '\n':
            // The column stays as it is; only a carriage return goes back to column 1.
            linefeed();
            break;
        case '\r':
            cursorx = 1;
            break;
        case '\a':
            ++bells;
            break;
        case '\b':
            if (cursorx > 1)
                --cursorx;
            break;
        default:
            if (cursorx > width())
                break; // cut mode, past the right edge
            at(active.left + cursorx - 1, active.top + cursory - 1) =
                Cell{static_cast<unsigned char>(c), static_cast<unsigned char>(attr)};
            ++cursorx;
            // Wraps as soon as the last column is filled, so filling the bottom right cell scrolls
            // the window at once.
            if (wrap && cursorx > width()) {
                cursorx = 1;
                linefeed();
            }
        }
    }
    return bells;
}

void Screen::linefeed() {
    if (cursory < height())
        ++cursory;
    else
        scrollup();
}

void Screen::scrollup() {
    // Goes from the top down, so each row is copied up before it is overwritten itself.
    for (int row = active.top; row < active.bottom; ++row)
        for (int column = active.left; column <= active.right; ++column)
            at(column, row) = at(column, row + 1);
    for (int column = active.left; column <= active.right; ++column)
        at(column, active.bottom) = Cell{' ', static_cast<unsigned char>(attr)};
}

std::string Screen::rowtext(int row) const {
    std::string text;
    for (const Cell &cell : grid[row - 1])
        text += static_cast<char>(cell.ch);
    return text;
}

int Screen::colourat(int column, int row) const {
    return grid[row - 1][column - 1].attr & 0x0F;
}
