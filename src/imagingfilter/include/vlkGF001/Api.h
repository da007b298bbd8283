#pragma once
// Symbols of the imaging filter library that other code may link to.
#define VLKGF_API __attribute__((visibility("default")))
