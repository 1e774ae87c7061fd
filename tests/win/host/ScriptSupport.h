// What the host group's tests share: this program's own COM number, a line with nothing behind
// it (HostMain.cpp points it at a new pseudo-terminal), so an exchange on it ends only by the
// component's 800 ms of silence.
#pragma once

constexpr int SilentLine = 197;
extern bool SilentLineLinked;
