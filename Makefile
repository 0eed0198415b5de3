# Nubo: `make run` builds and starts the program, `make test` builds and runs every test.
# Both install the Debian packages they need first (scripts/deps.sh).
BUILD ?= build
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc)

.PHONY: all run test deps configure bench sanitize tsan fuzz clean install package

# The installed tree only (program, data and the tools that make them); the tests are built by `make test`.
all: deps configure
	cmake --build $(BUILD) -j $(JOBS) --target nubo_tree

run: all
	$(BUILD)/tree/nubo/nubo/nubo $(ARGS)

test: deps
	cmake -S . -B $(BUILD)-test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNUBO_ASSERTIONS=ON -DNUBO_FULL_LIBRARY=OFF $(CMAKE_FLAGS)
	cmake --build $(BUILD)-test -j $(JOBS)
	cd $(BUILD)-test && ctest --output-on-failure -j $(JOBS)

sanitize:
	LSAN_OPTIONS="suppressions=$(CURDIR)/tests/lsan.supp" $(MAKE) test BUILD=build-asan CMAKE_FLAGS="-DNUBO_SANITIZE=ON"

# The engine's threads (the device's audio thread, the command queue) under ThreadSanitizer.
tsan: deps
	cmake -S . -B build-tsan-test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNUBO_ASSERTIONS=ON -DNUBO_TSAN=ON -DNUBO_FULL_LIBRARY=OFF
	cmake --build build-tsan-test -j $(JOBS) --target test_engine test_playback
	cd build-tsan-test && TSAN_OPTIONS="halt_on_error=1 suppressions=$(CURDIR)/tests/tsan.supp" ctest --output-on-failure -R "^(engine|playback)$$"

# libFuzzer targets for every reader (clang, AddressSanitizer, UndefinedBehaviorSanitizer) and their
# seeds; README "Fuzzing" says how to run them.
fuzz:
	@scripts/deps.sh fuzz
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNUBO_FUZZ=ON -DNUBO_SANITIZE=ON -DNUBO_TESTS=OFF -DNUBO_FULL_LIBRARY=OFF
	cmake --build build-fuzz -j $(JOBS) --target fuzz_targets

bench: all
	cmake --build $(BUILD) --target benchmarks -j $(JOBS)
	for b in $(BUILD)/bench/bench_*; do echo "== $$b"; $$b || exit 1; done

# The program, its data and the full sound library under PREFIX (DESTDIR is honoured).
PREFIX ?= /usr/local
install: all
	cmake --install $(BUILD) --prefix $(PREFIX)

# A Debian package of the same, in $(BUILD)/, checked by lintian (an error fails the target).
package: all
	@scripts/deps.sh package
	cd $(BUILD) && rm -f nubo_*.deb && cpack -G DEB
	lintian --fail-on error $(BUILD)/nubo_*.deb

deps:
	@scripts/deps.sh

configure:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)

clean:
	rm -rf $(BUILD) $(BUILD)-test build-asan-test build-tsan-test build-fuzz
