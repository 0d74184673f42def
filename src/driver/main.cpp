#include <iostream>

#include "driver/driver.h"

int main(int argc, char** argv)
{
    // Lines are read and written in bulk; the C streams are never used alongside.
    std::ios::sync_with_stdio(false);
    std::cin.tie(nullptr);
    return quirn::runQuirn(argc, argv);
}
