#pragma once
// Symbol export of the network library: only its entry points are visible.
#define NETSDK_API __attribute__((visibility("default")))
