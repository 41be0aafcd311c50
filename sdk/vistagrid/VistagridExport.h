#pragma once
// Symbol export of the video window control library: only its classes and entry points.
#define VISTAGRID_API __attribute__((visibility("default")))
