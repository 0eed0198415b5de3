# Nubo: `make run` builds and starts the program, `make test` builds and runs every test.
# Both install the Debian packages they need first (scripts/deps.sh).
BUILD ?= build
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc)

.PHONY: all run test deps configure bench sanitize clean

# The installed tree only (program, data and the tools that make them); the tests are built by `make test`.
all: deps configure
	cmake --build $(BUILD) -j $(JOBS) --target nubo_tree

run: all
	$(BUILD)/tree/nubo/nubo/nubo $(ARGS)

test: deps
	cmake -S . -B $(BUILD)-test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNUBO_FULL_LIBRARY=OFF $(CMAKE_FLAGS)
	cmake --build $(BUILD)-test -j $(JOBS)
	cd $(BUILD)-test && ctest --output-on-failure -j $(JOBS)

sanitize:
	$(MAKE) test BUILD=build-asan CMAKE_FLAGS="-DNUBO_SANITIZE=ON"

bench: all
	cmake --build $(BUILD) --target benchmarks -j $(JOBS)
	for b in $(BUILD)/bench/bench_*; do echo "== $$b"; $$b || exit 1; done

deps:
	@scripts/deps.sh

configure:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)

clean:
	rm -rf $(BUILD) $(BUILD)-test build-asan
