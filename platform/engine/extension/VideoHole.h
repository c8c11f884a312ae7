#pragma once

// The hole through which the video plane shows. A video element's picture box is a compositing layer of its
// own filled with the key colour below; WebKit's compositor draws such a layer as one opaque colour without
// blending, so drawing transparent black in its place clears the page's pixels there and nothing else:
// what the page draws above the box is blended over the hole later and stays visible. Under a clip with
// rounded corners it blends the layer instead, to smooth the curve: that draw takes away from the page what
// it covers. It leans on this WebKit's compositor and libepoxy's dispatch, and on nothing else.

/// The key colour, as the style sheet of the media elements names it: rgb(1, 2, 3).
constexpr int kHoleRed = 1;
constexpr int kHoleGreen = 2;
constexpr int kHoleBlue = 3;

/// Points the compositor's colour uniform at the function that turns the key colour into transparent
/// black, and its draws at those that clear a blended draw of it. Once per web process, before anything is
/// composited; false when the dispatch is not found.
bool InstallVideoHole();
