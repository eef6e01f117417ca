#include "startup/launch.h"
#include "utility/utility_screen.h"

int main(int argc, char** argv) {
  return kornix::startup::launch("kornix-utility", argc, argv, kornix::utility::runUtilityScreen);
}
