# The everyday commands: `make run`, `make test` and `make bench` (see README.md).
JOBS ?= $(shell nproc)

.PHONY: deps run test bench clean

deps:
	./scripts/install-deps

# The program on the demo database, whose description file is its first
# argument (the program makes the database in the user's data folder on the
# first run and names the file).
run: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS) --target kalo
	demo="$$(./build/release/kalo --demo-database)" && ./build/release/kalo "$$demo"

test: deps
	cmake --preset test
	cmake --build --preset test -j $(JOBS)
	ctest --preset test -j $(JOBS)

bench: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS)
	./scripts/run-benchmarks build/release

clean:
	rm -rf build
