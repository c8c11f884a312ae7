#pragma once

#include <string>

namespace board {

class Board;

/// The board in a window: the panel as the viewer sees it, the keyboard as the remote and the mouse as
/// the pointer. Runs on the main thread while the board serves on another.
class BoardWindow {
public:
    /// Serves `board` and shows it until the command ends; answers the command's status, or -1 with
    /// `error` set when no window can be opened.
    static int Run(Board& board, char* const* argv, std::string* error);
};

}  // namespace board
