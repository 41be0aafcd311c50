#pragma once
// Symbol export of the play library: only its entry points are visible.
#define PLAYSDK_API __attribute__((visibility("default")))
