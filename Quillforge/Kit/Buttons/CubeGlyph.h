#pragma once

// The gold swirl of the cube toggle's "on" icon: six blades turning about the cube's centre, in the
// icon's own 41.184 x 47.472 coordinates. The toggle spins this path; the icon file draws it too.
namespace Quillforge::CubeGlyph
{
inline constexpr float iconWidth = 41.184f, iconHeight = 47.472f;
inline constexpr const char* bladePaths[6] = {
    "M21.792 22.336 C24.392 18.836 29.992 20.136 30.192 27.136 C27.992 24.736 23.992 23.136 21.792 22.336 Z",
    "M22.404 24.075 C26.736 24.577 28.410 30.077 22.448 33.750 C23.426 30.645 22.812 26.380 22.404 24.075 Z",
    "M21.204 25.475 C22.936 29.477 19.010 33.677 12.848 30.350 C16.026 29.645 19.412 26.980 21.204 25.475 Z",
    "M19.392 25.136 C16.792 28.636 11.192 27.336 10.992 20.336 C13.192 22.736 17.192 24.336 19.392 25.136 Z",
    "M18.780 23.397 C14.448 22.895 12.774 17.395 18.736 13.722 C17.758 16.827 18.372 21.092 18.780 23.397 Z",
    "M19.980 21.997 C18.248 17.995 22.174 13.795 28.336 17.122 C25.158 17.827 21.772 20.492 19.980 21.997 Z",
};
} // namespace Quillforge::CubeGlyph
