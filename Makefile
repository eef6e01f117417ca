# The two commands a user needs: `make run` and `make test`.
BUILD := build
ASAN_BUILD := build-asan
FUZZ_BUILD := build-fuzz
SOAK_SECONDS ?= 60
SOAK_KEYS ?= 500000
JOBS := $(shell nproc)
CMAKE_FLAGS := -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: deps build run test test-asan fuzz soak bench install clean

deps:
	@./scripts/install-deps.sh

build: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@mkdir -p catalog
	@cd catalog && ../$(BUILD)/kornix

test: build test-asan fuzz
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	@ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS) -LE e2e
	@ctest --test-dir $(FUZZ_BUILD) --output-on-failure -j $(JOBS)

test-asan: deps
	@cmake -S . -B $(ASAN_BUILD) $(CMAKE_FLAGS) -DKORNIX_SANITIZE=ON >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)

# The libFuzzer targets of fuzz/, built with clang; `make test` runs each over its seed corpus.
fuzz: deps
	@cmake -S . -B $(FUZZ_BUILD) $(CMAKE_FLAGS) -DCMAKE_CXX_COMPILER=clang++ -DKORNIX_FUZZ=ON >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS)

# The soak tests at their soak sizes (SOAK_KEYS keys of random use a case, kills, long runs), then each fuzz
# target fuzzes for SOAK_SECONDS (make soak SOAK_KEYS=2000000 SOAK_SECONDS=600).
soak: build fuzz
	@status=0; ./tests/soak/soak.sh $(BUILD) $(SOAK_KEYS) || status=1; \
	  ./fuzz/soak.sh $(FUZZ_BUILD) $(SOAK_SECONDS) || status=1; exit $$status

bench: build
	@./bench/run.sh $(BUILD)

# Both programs side by side (kornix starts kornix-utility from its own directory) and their manual pages.
install: build
	install -d $(DESTDIR)$(PREFIX)/bin $(DESTDIR)$(PREFIX)/share/man/man1
	install -m 755 $(BUILD)/kornix $(BUILD)/kornix-utility $(DESTDIR)$(PREFIX)/bin/
	install -m 644 man/kornix.1 man/kornix-utility.1 $(DESTDIR)$(PREFIX)/share/man/man1/

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
