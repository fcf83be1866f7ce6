"""Where the team's shared data lies by default: the folder shared beside the checkout (../shared).
The benchmarks take options that name another place."""
import os

SHARED = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "shared"))


def shared(*parts):
    """The path of parts inside the shared data."""
    return os.path.join(SHARED, *parts)
