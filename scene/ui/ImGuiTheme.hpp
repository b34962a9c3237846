#pragma once

struct ImGuiStyle;

namespace Zetorvin
{

// The scene's visual theme: a handful of rounder, tighter style values and a cyan-on-black
// palette. Only the values and colour slots it names change; everything else keeps what the
// style holds (the library's dark defaults on a fresh context).
void ApplyImGuiTheme(ImGuiStyle& style);
// The theme on the current context's style.
void ApplyImGuiTheme();

} // namespace Zetorvin
