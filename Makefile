# The two quick-start commands: `make run` and `make test`.
JOBS ?= $(shell nproc)
CMAKE ?= cmake
export UBSAN_OPTIONS ?= print_stacktrace=1:halt_on_error=1

.PHONY: deps run build test test-plain test-asan test-tsan bench package clean

deps:
	./scripts/install-deps

build: deps
	$(CMAKE) -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
	$(CMAKE) --build build -j $(JOBS)

run: build
	./build/desktop/mp3mill

test: test-plain test-asan test-tsan

test-plain: build
	cd build && ctest --output-on-failure -j $(JOBS)

test-asan: deps
	$(CMAKE) -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DMP3MILL_SANITIZE=address -DMP3MILL_BUILD_BENCH=OFF
	$(CMAKE) --build build-asan -j $(JOBS)
	cd build-asan && ctest --output-on-failure -j $(JOBS)

# The batch-thread tests (label "threading") once more under ThreadSanitizer.
test-tsan: deps
	$(CMAKE) -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DMP3MILL_SANITIZE=thread -DMP3MILL_BUILD_BENCH=OFF -DMP3MILL_BUILD_GUI=ON
	$(CMAKE) --build build-tsan -j $(JOBS)
	cd build-tsan && ctest --output-on-failure -j $(JOBS) -L threading

# The Debian package, build/mp3mill_<version>_<arch>.deb.
package: build
	$(CMAKE) --build build --target package

bench: build
	./build/bench/mp3mill_bench
	./build/bench/mp3mill_loudness_bench
	./build/bench/mp3mill_split_bench
	./build/bench/mp3mill_library_update_bench
	./build/bench/mp3mill_cue_bench
	./build/bench/mp3mill_cover_bench

clean:
	rm -rf build build-asan build-tsan
