// Example host: a small program over the library.

#include <platform/math/Vector3D.h>

#include <cstdio>

int main(int argc, char** argv) {
    Velk::Vector3D const up = Velk::Vector3D::getForward();
    std::printf("velk_example: %s, forward (%g, %g, %g)\n", argc > 1 ? argv[1] : "no mesh", up.getX(), up.getY(),
                up.getZ());
    return 0;
}
