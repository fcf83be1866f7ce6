#pragma once

namespace kelvane {

// The plug-in's version text, shown in the About box and the header of every exported file.
extern const char versionText[];

// The project's web address (a build setting, at most 30 characters), named in the same places.
extern const char webAddress[];

} // namespace kelvane
