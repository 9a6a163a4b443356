#pragma once

#include "Portal.h"

class SampleData;

// The user service: "/api/action.ashx", a form POST whose "t" names the action. Only the sign-in
// ("t" = "login", with "userName", "password", "loginmode" = "username", "platform" = "mobile") is
// served, for the sample account below. Every sign-in hands out a new token.
class UserService
{
public:
    explicit UserService(const SampleData &data) : m_data(data) {}

    Portal::Reply handle(const Portal::Request &request);

    static constexpr const char *SampleUserName = "lolfan";
    static constexpr const char *SamplePassword = "demo1234";
    static constexpr int SampleUserId = 10086;

private:
    const SampleData &m_data;
    int m_logins = 0;
};
