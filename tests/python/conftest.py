import pytest

import pellinorvane_engine


@pytest.fixture(scope="session")
def pe():
    return pellinorvane_engine
