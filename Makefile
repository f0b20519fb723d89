# Everything a fresh machine needs, from `make test` or `make run` alone.
BUILD ?= build
SANITIZE_BUILD ?= $(BUILD)-sanitize
FUZZ_BUILD ?= $(BUILD)-fuzz
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
# How long each fuzzer explores in `make fuzz` (`make test` runs each for a fixed number of
# inputs instead: tests/fuzz/CMakeLists.txt).
FUZZ_SECONDS ?= 900

.PHONY: all deps configure build sanitize-build fuzz-build test test-plain test-sanitize \
        test-fuzz run package bench fuzz example format clean

all: build

deps:
	@scripts/install-deps

configure: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# The whole suite again, built with AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize-build: deps
	cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
	  -DSONIGRAF_SANITIZE=ON -DSONIGRAF_BUILD_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)

# The decoders and the settings reader under libFuzzer (clang).
fuzz-build: deps
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	  -DSONIGRAF_FUZZ=ON -DSONIGRAF_BUILD_VIEWER=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS)

test-plain: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-sanitize: sanitize-build
	cd $(SANITIZE_BUILD) && ctest --output-on-failure -j $(JOBS)

# Each fuzzer for a fixed number of inputs from a fixed random seed: the same runs everywhere.
test-fuzz: fuzz-build
	cd $(FUZZ_BUILD) && env -u SONIGRAF_FUZZ_SECONDS ctest --output-on-failure -j $(JOBS)

test: test-plain test-sanitize test-fuzz

# Each fuzzer exploring for FUZZ_SECONDS, growing the corpus it keeps in the build folder.
fuzz: fuzz-build
	cd $(FUZZ_BUILD) && SONIGRAF_FUZZ_SECONDS=$(FUZZ_SECONDS) ctest --output-on-failure -j $(JOBS)

run: build
	@scripts/run $(BUILD)

# The Debian package of the viewer and the render tool: $(BUILD)/sonigraf_VERSION_ARCH.deb.
package: build
	cd $(BUILD) && cpack

# The benchmarks, then the render tool against djpeg and an ImageMagick + SoX pipeline.
bench: build
	$(BUILD)/bench/sonigraf_bench
	bench/compare.sh $(BUILD)

# Writes the example picture again (it is kept in the repository).
example: build
	$(BUILD)/tools/sonigraf-make-example examples/gradient.tga

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(FUZZ_BUILD)
