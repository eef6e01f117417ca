# The two commands a user needs: `make run` and `make test`. `make run` and `make build` need only what the two
# programs need; `make test` installs and builds the rest (tests, sanitizer and fuzz builds, benchmarks).
BUILD := build
ASAN_BUILD := build-asan
FUZZ_BUILD := build-fuzz
DEB_BUILD := build-deb
VERSION := $(shell sed -n 's/^project.kornix VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
SOAK_SECONDS ?= 60
SOAK_KEYS ?= 500000
JOBS := $(shell nproc)
CMAKE_FLAGS := -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
# The project's own builds (tests, sanitizer, fuzz) fail on any warning; a user's or packager's build does not.
OWN_FLAGS := $(CMAKE_FLAGS) -DKORNIX_WERROR=ON
PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: deps deps-full build build-all run test test-asan fuzz soak bench install clean deb dist build-types
.DEFAULT_GOAL := build

deps:
	@./scripts/install-deps.sh lean

deps-full:
	@./scripts/install-deps.sh full

# A build tree made here has the tests off; one that `make test` switched on keeps them, building only the programs.
build: deps
	@[ -f $(BUILD)/CMakeCache.txt ] || cmake -S . -B $(BUILD) $(CMAKE_FLAGS) -DBUILD_TESTING=OFF >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target kornix kornix-utility

build-all: deps-full
	@cmake -S . -B $(BUILD) $(OWN_FLAGS) -DBUILD_TESTING=ON >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@mkdir -p catalog
	@cd catalog && ../$(BUILD)/kornix

test: build-all test-asan fuzz
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	@ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS) -LE e2e
	@ctest --test-dir $(FUZZ_BUILD) --output-on-failure -j $(JOBS)

test-asan: deps-full
	@cmake -S . -B $(ASAN_BUILD) $(OWN_FLAGS) -DKORNIX_SANITIZE=ON >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)

# The libFuzzer targets of fuzz/, built with clang; `make test` runs each over its seed corpus.
fuzz: deps-full
	@cmake -S . -B $(FUZZ_BUILD) $(OWN_FLAGS) -DCMAKE_CXX_COMPILER=clang++ -DKORNIX_FUZZ=ON >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS)

# The soak tests at their soak sizes (SOAK_KEYS keys of random use a case, kills, long runs), then each fuzz
# target fuzzes for SOAK_SECONDS (make soak SOAK_KEYS=2000000 SOAK_SECONDS=600).
soak: build-all fuzz
	@status=0; ./tests/soak/soak.sh $(BUILD) $(SOAK_KEYS) || status=1; \
	  ./fuzz/soak.sh $(FUZZ_BUILD) $(SOAK_SECONDS) || status=1; exit $$status

bench: build-all
	@./bench/run.sh $(BUILD)

# Both programs, stripped, side by side (kornix starts kornix-utility from its own directory) and their manual
# pages, from the build `make build` made: installing builds nothing, so it may run as root on a user's tree.
install:
	@[ -x $(BUILD)/kornix ] && [ -x $(BUILD)/kornix-utility ] || \
	  { echo "Nothing to install in $(BUILD)/: run 'make build' first (as yourself, not as root)." >&2; exit 1; }
	@DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)" --strip

# The Debian package (dpkg-buildpackage -us -uc -b on a copy of the tree): kornix_VERSION_ARCH.deb and its
# .changes in build-deb/, the tree itself left as it was.
deb:
	@./scripts/install-deps.sh deb
	@./scripts/build-deb.sh . $(DEB_BUILD) $(JOBS)

# The upstream tarball, kornix-VERSION.tar.gz, of the committed tree (HEAD), everything under kornix-VERSION/.
dist:
	@git archive --format=tar.gz --prefix=kornix-$(VERSION)/ -o kornix-$(VERSION).tar.gz HEAD
	@echo "kornix-$(VERSION).tar.gz"

# The programs built as packagers build them, each failing on any warning: every CMake build type with GCC and
# clang, and Debian's flags (a few minutes; not part of `make test`).
build-types: deps-full
	@./scripts/check-build-types.sh . $(JOBS)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(DEB_BUILD)
