#pragma once

#include "Portal.h"

class SampleData;

// The main web site: the about and service-terms pages and the shared article pages
// ("/news/<aid>.html", "/m/<aid>.html").
class WebService
{
public:
    explicit WebService(const SampleData &data);

    Portal::Reply handle(const Portal::Request &request) const;

private:
    const SampleData &m_data;
};
