#pragma once
// Symbols of the clip-art library that other code may link to.
#define VLKCLPRT_API __attribute__((visibility("default")))
